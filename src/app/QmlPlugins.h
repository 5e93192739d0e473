#pragma once

// The app's QML modules are static plugins: an executable that loads the app's QML includes this
// header in exactly one of its files and links `sonvira_qml_modules`.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Sonvira_CorePlugin)
Q_IMPORT_QML_PLUGIN(Sonvira_AppearancePlugin)
Q_IMPORT_QML_PLUGIN(Sonvira_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Sonvira_ServicePlugin)
Q_IMPORT_QML_PLUGIN(Sonvira_LibraryPlugin)
Q_IMPORT_QML_PLUGIN(Sonvira_UiPlugin)
Q_IMPORT_QML_PLUGIN(Sonvira_AppPlugin)
Q_IMPORT_QML_PLUGIN(SonviraPlugin)
