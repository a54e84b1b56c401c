#include "platform/instance.h"

#include <windows.h>

#include "platform/process.h"

namespace selvary {
namespace {

// One per logon session: "Local\" is the session's own namespace.
constexpr const wchar_t* kMutexName = L"Local\\VenraldSelvary";

}  // namespace

struct Instance::Impl {
  // Never closed: the guard holds until the process ends, and Windows lets
  // it go then.
  HANDLE mutex = nullptr;
  std::function<void(const std::string&, const std::string&, const Answer&)> onAction;
};

// Later starts hand no command to the running one on Windows: the tray is
// the only door to its commands.
Forwarded forwardAction(const std::string&, const std::string&) { return Forwarded::notRunning; }

bool startDetachedWith(const std::string& program, const char* variable) {
  return desktop::startDetached(program, variable, "1");
}

// Windows shows no launch feedback that a start must end.
std::string launchFeedbackId() { return ""; }

void endLaunchFeedback(const std::string&) {}

std::unique_ptr<Instance> Instance::claim(Claim& result) {
  auto impl = std::make_unique<Impl>();
  // No security attributes and not owned: only its name counts.
  impl->mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  DWORD error = GetLastError();
  if (impl->mutex && error == ERROR_ALREADY_EXISTS) result = Claim::elsewhere;
  else if (impl->mutex) result = Claim::primary;
  // Any other failure (the name taken by another kind of object, say) leaves
  // the start unguarded rather than stopped.
  else result = Claim::noBus;
  return std::unique_ptr<Instance>(new Instance(std::move(impl)));
}

Instance::Instance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Instance::~Instance() = default;

void Instance::setHandler(
    std::function<void(const std::string& action, const std::string& startupId, const Answer& answer)> onAction) {
  impl_->onAction = std::move(onAction);
}

void Instance::flush() {}

}  // namespace selvary
