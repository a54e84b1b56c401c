/*
 * Joins the desktop's data base and kHomeName, then makes that folder before returning it.
 */
#include <string>

#include "core/refresh.h"
#include "platform/data_folder.h"
#include "platform/files.h"

namespace selvary {

std::string home() {
  std::string path = desktop::joinPath(desktop::dataBase(), kHomeName);
  desktop::makeFolders(path);
  return path;
}

}  // namespace selvary
