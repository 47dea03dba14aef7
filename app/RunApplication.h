#pragma once

#include "platform/ble/BackendFactory.h"

#include <functional>

// Creates the forms with Bluetooth LE components on backends from the factory, shows the main
// menu and runs the event loop until the application ends. beforeLoop runs once the forms exist.
int RunApplication(const BackendFactory& makeBackend, const std::function<void()>& beforeLoop = {});
