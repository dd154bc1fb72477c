#pragma once

#include <QString>

namespace vantiro::PreferenceKeys {

// Every key the application keeps in its preferences; nothing else is stored there.
inline const QString kLanguage = QStringLiteral("language");
inline const QString kLastWorkspaceId = QStringLiteral("last_workspace_id");
inline const QString kWindowMaximized = QStringLiteral("window_maximized");
inline const QString kWindowX = QStringLiteral("window_x");
inline const QString kWindowY = QStringLiteral("window_y");
inline const QString kWindowWidth = QStringLiteral("window_width");
inline const QString kWindowHeight = QStringLiteral("window_height");
inline const QString kResponsePanelSize = QStringLiteral("response_panel_size");
inline const QString kResponsePanelPosition = QStringLiteral("response_panel_position");
// Whether the app's sends carry and keep each workspace's cookies (on unless turned off).
inline const QString kKeepCookies = QStringLiteral("keep_cookies");
// How many sends each request's history keeps (100 unless set; 0 keeps none).
inline const QString kHistoryKeepPerRequest = QStringLiteral("history_keep_per_request");

} // namespace vantiro::PreferenceKeys
