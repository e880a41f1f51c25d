// web-data module stand-in (to be written)
