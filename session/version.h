// Who the program is: the version its panel shows and the commit it was built from.
#pragma once

#include <string>
#include <string_view>

namespace qel::io {

inline constexpr std::string_view kProgramVersion = "3.0a";

// The short commit of the source tree the build was made from; "unknown" outside a git checkout.
std::string_view BuildCommit();

// "qel30g8 3.0a (abc1234)": what --version prints.
std::string VersionLine();

}  // namespace qel::io
