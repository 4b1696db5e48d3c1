// The unit holds types only; this source makes its header compile on its own.
#include "shared/UTypes.h"
