// A command line that a Windows program splits back into the same
// arguments: programs built with Microsoft's runtime and CommandLineToArgvW
// read quotes and backslashes by one rule, and this writes by it.
#pragma once

#include <string>
#include <vector>

namespace selvary::desktop {

std::wstring quoteArgument(const std::wstring& argument);
std::wstring commandLine(const std::vector<std::wstring>& arguments);

}  // namespace selvary::desktop
