#pragma once

// C++ entry point of the denoiser; the interface itself is plain C.
#include <OpenImageDenoise/oidn.h>
