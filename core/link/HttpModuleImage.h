#pragma once
// The bytes of the HTTP module's file (libquelnet-http.so), carried inside the
// program itself.
#include <QByteArrayView>

namespace quelnet {

QByteArrayView HttpModuleImage();

} // namespace quelnet
