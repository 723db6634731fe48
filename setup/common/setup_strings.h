// String-table entries of the setup program that the shared layer needs (ids in the comments).
#pragma once

namespace setup {

constexpr const char* kStringInstall = "インストール";  // 1205
constexpr const char* kStringUpdate = "アップデート";   // 1206

}  // namespace setup
