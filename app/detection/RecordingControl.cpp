// The interface has no code of its own; this unit carries its meta-object.
#include "app/detection/RecordingControl.h"
