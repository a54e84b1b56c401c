#include "platform/autostart.h"

#include "registry.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kRunValue = L"VenraldSelvary";

}  // namespace

// The Run value is read as a command line at login: the path in quotes
// keeps a folder with a space in its name one program name. The icon is the
// program's own resource, and the Run value offers no other commands.
void registerAutostart(const std::string& program, const std::string&, const std::vector<LauncherAction>&) {
  setUserStrings(kRunKey, Missing::make, {{kRunValue, L"\"" + toWide(program) + L"\""}});
}

void removeAutostart() { deleteUserValue(kRunKey, kRunValue); }

}  // namespace selvary::desktop
