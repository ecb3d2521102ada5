#include "data/imagerenderingtype.h"

#include <QCoreApplication>

ImageRenderingType::ImageRenderingType(int id, const QString& name, const QString& label)
    : Enum(id, name, label) {}

// Built before any translator exists, so the labels keep their source text.
const ImageRenderingType ImageRenderingType::SINGLE_IMAGE(0, "SINGLE_IMAGE",
                                                          QCoreApplication::translate("QObject",
                                                                                      "Single Image"));
const ImageRenderingType ImageRenderingType::COLOR_ANAGLYPH(1, "COLOR_ANAGLYPH",
                                                            QCoreApplication::translate("QObject",
                                                                                        "Color Anaglyph"));
const ImageRenderingType
    ImageRenderingType::GRAYSCALE_ANAGLYPH(2, "GRAYSCALE_ANAGLYPH",
                                           QCoreApplication::translate("QObject", "Grayscale Anaglyph"));
