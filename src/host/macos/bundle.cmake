# The macOS application bundle of the host: Vantiro.app with its Info.plist, the application library in
# Contents/Frameworks, and an ad-hoc signature carrying the entitlements (no app sandbox). Included from
# src/app_targets/CMakeLists.txt once the `vantiro` target exists. For distribution, run macdeployqt on the
# bundle to add the Qt frameworks and sign it with a real identity.
set(VANTIRO_MACOS_DIR ${CMAKE_CURRENT_LIST_DIR})

set_target_properties(vantiro PROPERTIES
  MACOSX_BUNDLE TRUE
  OUTPUT_NAME Vantiro
  MACOSX_BUNDLE_INFO_PLIST ${VANTIRO_MACOS_DIR}/Info.plist.in
  MACOSX_BUNDLE_BUNDLE_NAME Vantiro
  MACOSX_BUNDLE_GUI_IDENTIFIER app.vantiro.desktop
  MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
  MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
  INSTALL_RPATH "@executable_path/../Frameworks"
  BUILD_WITH_INSTALL_RPATH TRUE
  XCODE_ATTRIBUTE_CODE_SIGN_ENTITLEMENTS ${VANTIRO_MACOS_DIR}/Vantiro.entitlements)

add_custom_command(TARGET vantiro POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_CONTENT_DIR:vantiro>/Frameworks
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:vantiro_app> $<TARGET_BUNDLE_CONTENT_DIR:vantiro>/Frameworks/
  VERBATIM)

find_program(VANTIRO_CODESIGN codesign)
if(VANTIRO_CODESIGN AND NOT CMAKE_GENERATOR STREQUAL "Xcode")
  add_custom_command(TARGET vantiro POST_BUILD
    COMMAND ${VANTIRO_CODESIGN} --force --deep --sign - --entitlements ${VANTIRO_MACOS_DIR}/Vantiro.entitlements
            $<TARGET_BUNDLE_DIR:vantiro>
    VERBATIM)
endif()
