// Whether a folder may be trusted, in Windows' terms: a real folder (not a
// link), owned by the user, and nobody else granted the right to change it.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <optional>

#include "error_text.h"
#include "folder_rights.h"
#include "platform/data_folder.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kLongestPath = 32768;
// GetFinalPathNameByHandleW's form of a drive path.
constexpr const wchar_t* kLongPrefix = L"\\\\?\\";
constexpr const wchar_t* kLongUncPrefix = L"\\\\?\\UNC\\";

std::string sidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!sid || !ConvertSidToStringSidW(sid, &text)) return "?";
  std::string out = toUtf8(text);
  LocalFree(text);
  return out;
}

std::string accountName(PSID sid) {
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use;
  if (!LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) return "";
  return domainSize ? toUtf8(domain) + "\\" + toUtf8(name) : toUtf8(name);
}

std::string userSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  auto buffer = std::make_unique<unsigned char[]>(size);
  std::string out;
  if (GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) {
    out = sidText(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid);
  }
  CloseHandle(token);
  return out;
}

AccessEntry readEntry(const ACE_HEADER* header) {
  AccessEntry e;
  // Both kinds keep the mask and the SID at the same places; the object and
  // callback-object kinds move the SID and are not read.
  PSID sid = nullptr;
  switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
      auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
      e.kind = AccessEntry::allow;
      e.mask = ace->Mask;
      sid = const_cast<DWORD*>(&ace->SidStart);
      break;
    }
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
      e.kind = AccessEntry::deny;
      return e;
    case SYSTEM_AUDIT_ACE_TYPE:
    case SYSTEM_ALARM_ACE_TYPE:
      e.kind = AccessEntry::deny;  // grants nothing
      return e;
    default:
      e.kind = AccessEntry::unknown;
      return e;
  }
  e.inheritOnly = header->AceFlags & INHERIT_ONLY_ACE;
  e.inherited = header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
  e.sid = sidText(sid);
  e.name = accountName(sid);
  return e;
}

struct Looked {
  std::string problem;  // with the path in front; empty when the folder was read
  bool link = false;     // a reparse point: a junction or a symbolic link
  FolderSecurity security;
};

Looked look(const std::wstring& path) {
  Looked l;
  std::string shown = toUtf8(path);
  // The entry itself: a link to a folder is not the folder.
  HANDLE h = CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    l.problem = shown + " cannot be read (" + errorText(GetLastError()) + ")";
    return l;
  }
  BY_HANDLE_FILE_INFORMATION info;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!GetFileInformationByHandle(h, &info)) {
    l.problem = shown + " cannot be read (" + errorText(GetLastError()) + ")";
  } else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    l.problem = shown + " is not a folder";
  } else if (DWORD error = GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                           &owner, nullptr, &dacl, nullptr, &descriptor);
             error != ERROR_SUCCESS) {
    l.problem = shown + " has no readable security (" + errorText(error) + ")";
  } else {
    // The name's own attributes as well as the handle's: Wine marks a unix
    // link to a folder as a reparse point only in the former.
    DWORD named = GetFileAttributesW(path.c_str());
    l.link = (info.dwFileAttributes | (named == INVALID_FILE_ATTRIBUTES ? 0 : named)) & FILE_ATTRIBUTE_REPARSE_POINT;
    l.security.owner = sidText(owner);
    l.security.hasList = dacl != nullptr;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
      void* ace = nullptr;
      if (GetAce(dacl, i, &ace)) l.security.entries.push_back(readEntry(static_cast<ACE_HEADER*>(ace)));
    }
  }
  if (descriptor) LocalFree(descriptor);
  CloseHandle(h);
  return l;
}

std::string judge(const std::wstring& path, const std::string& user, Place place) {
  Looked l = look(path);
  if (!l.problem.empty()) return l.problem;
  // The data folder must be a folder of its own; a link further up is judged
  // by its own security here, and where it leads by pathDistrust.
  if (l.link && place == Place::dataFolder) return toUtf8(path) + " is a link (a reparse point), not a folder";
  std::string why = rightsDistrust(l.security, user, place);
  return why.empty() ? why : toUtf8(path) + " " + why;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folder that holds path; empty at a drive's or a share's root.
std::wstring parentOf(const std::wstring& path) {
  std::size_t end = path.size();
  while (end > 0 && isSeparator(path[end - 1])) --end;
  std::size_t sep = path.find_last_of(L"\\/", end == 0 ? 0 : end - 1);
  if (sep == std::wstring::npos || end <= 3) return L"";
  std::wstring parent = path.substr(0, sep);
  // "C:" alone means the drive's working folder; its root is "C:\".
  if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
  if (parent.size() >= 2 && isSeparator(parent[0]) && isSeparator(parent[1]) &&
      parent.find_first_of(L"\\/", 2) == std::wstring::npos) {
    return L"";  // "\\server" is no folder
  }
  return parent;
}

std::string judgeWay(const std::wstring& folder, const std::string& user) {
  if (std::string why = judge(folder, user, Place::programFolder); !why.empty()) return why;
  for (std::wstring up = parentOf(folder); !up.empty(); up = parentOf(up)) {
    if (std::string why = judge(up, user, Place::onTheWay); !why.empty()) return why;
  }
  return "";
}

// Where a folder really lies: a junction or a link on the way followed.
std::optional<std::wstring> resolved(const std::wstring& folder) {
  HANDLE h = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring out(kLongestPath, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, out.data(), kLongestPath, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(h);
  if (n == 0 || n >= kLongestPath) return std::nullopt;
  out.resize(n);
  if (out.rfind(kLongUncPrefix, 0) == 0) return L"\\\\" + out.substr(wcslen(kLongUncPrefix));
  if (out.rfind(kLongPrefix, 0) == 0) return out.substr(wcslen(kLongPrefix));
  return out;
}

bool isAbsolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && isSeparator(path[2])) ||
         (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
}

}  // namespace

std::string folderDistrust(const std::string& path) { return judge(toWide(path), userSid(), Place::dataFolder); }

std::string pathDistrust(const std::string& file) {
  std::wstring wide = toWide(file);
  std::wstring folder = parentOf(wide);
  if (!isAbsolute(wide) || folder.empty()) return file + " is not an absolute path";
  std::string user = userSid();
  // As spelt (a link on the way is only as safe as the folder holding it)
  // and as resolved (where the link leads).
  if (std::string why = judgeWay(folder, user); !why.empty()) return why;
  std::optional<std::wstring> real = resolved(folder);
  if (!real) return toUtf8(folder) + " cannot be resolved";
  return judgeWay(*real, user);
}

}  // namespace selvary::desktop
