#pragma once

#include <string>

namespace kv::platform {

// Forcibly ends every process whose executable image has this name, except the one with
// pid `exceptPid`, and waits until they are gone (taskkill /F /FI "IMAGENAME eq ...").
void killProcessesByImageName(const std::string& imageName, int exceptPid);

int currentProcessId();

}  // namespace kv::platform
