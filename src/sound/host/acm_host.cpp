// The native build has no audio compression manager: tests install a fake.
#include "sound/acm_calls.h"

const AcmCalls *Acm = nullptr;
