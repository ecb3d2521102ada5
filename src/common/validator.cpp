/*
 * Derives validity from the message list alone: no messages means valid, whatever the title holds.
 */
#include "common/validator.h"

Validator::~Validator() = default;

bool Validator::isValid() const { return m_messages.isEmpty(); }

ErrorReport Validator::getErrors() const { return ErrorReport{m_messages, m_title}; }
