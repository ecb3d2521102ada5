#include "interlacer/quiltworkerpayload.h"

QuiltWorkerPayload::QuiltWorkerPayload(Data&& data)
    : m_data(std::move(data)) {}
