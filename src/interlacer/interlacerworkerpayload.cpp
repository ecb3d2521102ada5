/*
 * Moves the caller's filled Data into the payload's constant member.
 */
#include "interlacer/interlacerworkerpayload.h"

InterlacerWorkerPayload::InterlacerWorkerPayload(Data&& data)
    : m_data(std::move(data)) {}
