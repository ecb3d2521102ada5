#pragma once

#include <QByteArray>
#include <QString>

#include <tiffio.h>

#include <cstdarg>

// One libtiff handle on a file, read through and never mapped (a mapped file
// would count its whole size as resident), that keeps the first error text
// libtiff reports on it; warnings are dropped.
class TiffHandle {
public:
    explicit TiffHandle(const QString& path);
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    // Null when the file could not be opened as a TIFF.
    TIFF* get() const { return m_tiff; }
    // libtiff's first error since the handle opened or the last clearError().
    const QString& error() const { return m_error; }
    void clearError() { m_error.clear(); }

private:
    static int onError(TIFF* tiff, void* handle, const char* module, const char* format, va_list args);
    static int onWarning(TIFF* tiff, void* handle, const char* module, const char* format, va_list args);

    QByteArray m_name;
    QString m_error;
    TIFF* m_tiff = nullptr;
};
