// Internals of the folder listing cache behind MapPath, for tests.
#pragma once

#include <string>

namespace corvane::path_detail {

// False makes folder listings go unwatched, as on a file system whose
// changes raise no events here; every cached listing is dropped either way.
void SetListingWatches(bool on);

// True for a file system whose other writers (other machines) raise no
// change events here, or one that cannot be told; its folders are checked
// on every call instead of trusted to their watches.
bool RemoteFileSystem(const std::string& path);

}  // namespace corvane::path_detail
