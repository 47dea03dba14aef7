#pragma once

class BluetoothLE;
class FormHost;

// Creates the one window and the six forms in start-up order; each form's creation runs before
// the next form exists. The main-menu form takes over the two Bluetooth LE components.
FormHost* CreateApplicationForms(BluetoothLE* printerComponent, BluetoothLE* scannerComponent);
