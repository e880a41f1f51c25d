// messaging module stand-in (to be written)
