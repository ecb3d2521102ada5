/*
 * Opens a file through libtiff with error and warning handlers bound to this one object, and
 * closes it on destruction. The handlers are set before the open, so a failed open leaves its text
 * in error() too.
 */
#include "viewdecoder/tiff/tiffhandle.h"

#include <QFile>

#include <cstdio>

TiffHandle::TiffHandle(const QString& path) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // The object's address goes to libtiff as user data, which is why it must not be copied.
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::onError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::onWarning, this);
    m_name = QFile::encodeName(path);
    m_tiff = TIFFOpenExt(m_name.constData(), "rm", options);
    TIFFOpenOptionsFree(options);
}

TiffHandle::~TiffHandle() {
    if (m_tiff)
        TIFFClose(m_tiff);
}

int TiffHandle::onError(TIFF*, void* handle, const char*, const char* format, va_list args) {
    auto* self = static_cast<TiffHandle*>(handle);
    // Later messages are dropped until clearError().
    if (self->m_error.isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        self->m_error = QString::fromLocal8Bit(text).trimmed();
        // Some messages begin with the file's name, which the caller tells already.
        const QString name = QString::fromLocal8Bit(self->m_name) + QStringLiteral(": ");
        if (self->m_error.startsWith(name))
            self->m_error.remove(0, name.size());
        if (self->m_error.endsWith('.'))
            self->m_error.chop(1);
    }
    // Returning 1 keeps the message from libtiff's global handler.
    return 1;
}

int TiffHandle::onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
