// Replacing the whole contents of a user's file without losing it and without overriding its owner's
// will. Every writer of profile, style, settings, palette, profile-store and registry files goes
// through here.
//
// The new contents go to a temporary file beside the file (a short name, so that a long file name still
// leaves room for it), are flushed to disk and renamed over the file, and the rename is flushed too: a
// crash leaves the old file or the new one, never half of one; a program stopped by SIGINT, SIGTERM or
// SIGHUP removes the temporary file. On top of that:
// - a file that exists but may not be written is refused: no write bit at all (the read-only mark, which
//   holds for the superuser as well) or no write access for this process;
// - a symbolic link is followed: the file it leads to is replaced and the link stays a link;
// - a file that may be written in a folder that may not (no temporary file can be made beside it) is
//   written in place; room for the new contents is reserved first, so a full disk fails before the
//   old contents are touched;
// - something other than a plain file (a folder, a device, a pipe) is never replaced;
// - a replaced file keeps its permissions (and, where the process may set it, its owner).
// On failure errno tells why (EACCES for a read-only file, EISDIR for something other than a file).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct ReplaceOptions {
    // The temporary file's name: this prefix and six random characters, in the file's folder.
    std::string_view tempPrefix = ".sheenova-";
    // The permissions of a file that did not exist before.
    mode_t newFileMode = 0644;
    // What the temporary name ends with (a writer that tells the format by the extension needs it).
    std::string_view tempSuffix = "";
};

// Writes `bytes` as the whole contents of `path` by the rules above; false when the file was not
// written (it is then as it was, except after a failed in-place write, which the disk refused midway).
bool ReplaceFileContents(const std::string& path, std::string_view bytes, const ReplaceOptions& options = {});

// The same for contents that a writer puts into a file by its name (an image library): `write` gets
// the temporary file's path (which ends in options.tempSuffix) and returns whether it wrote the file
// whole. Where no temporary file can be made beside the file, the writer writes one in $TMPDIR (or
// /tmp) that is copied in place.
bool ReplaceFileWith(const std::string& path, const std::function<bool(const std::string& temporary)>& write,
                     const ReplaceOptions& options = {});

// The file a write of `path` changes: `path` with every symbolic link along the final name followed
// (relative links resolved against the link's folder). A link that leads nowhere gives the missing
// file it names. False (errno ELOOP) for a circle of links, or when a link cannot be read.
bool ResolveFileLinks(const std::string& path, std::string& target);

}  // namespace platform
