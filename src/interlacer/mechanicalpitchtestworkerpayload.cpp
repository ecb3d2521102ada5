#include "interlacer/mechanicalpitchtestworkerpayload.h"

MechanicalPitchTestWorkerPayload::MechanicalPitchTestWorkerPayload(Data&& data)
    : m_data(std::move(data)) {}
