// Internals of the folder listing cache behind MapPath, for tests.
#pragma once

namespace corvane::path_detail {

// False makes folder listings go unwatched, as on a file system whose
// changes raise no events here; every cached listing is dropped either way.
void SetListingWatches(bool on);

}  // namespace corvane::path_detail
