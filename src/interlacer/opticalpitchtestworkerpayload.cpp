#include "interlacer/opticalpitchtestworkerpayload.h"

OpticalPitchTestWorkerPayload::OpticalPitchTestWorkerPayload(Data&& data)
    : m_data(std::move(data)) {}
