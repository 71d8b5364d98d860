#include "link/ble/le_device_layer.h"

// Gives the interface its meta-object: the signals every device layer shares live here.
