#pragma once

#include <functional>
#include <memory>

class BluetoothLEBackend;

// Makes the radio behind a new Bluetooth LE component: the real one or a simulated one.
using BackendFactory = std::function<std::unique_ptr<BluetoothLEBackend>()>;
