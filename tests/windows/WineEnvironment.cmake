# The Windows tests run under Wine: ctest starts each test program through it, with the program
# folder (adcview.exe's, holding the Qt and MinGW runtime DLLs) on Wine's search path and Qt's
# plugins where Qt finds the offscreen platform.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
file(COPY ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/Qt6Test.dll DESTINATION ${CMAKE_BINARY_DIR}/tests)
set(ADCVIEW_TEST_ENVIRONMENT
    "WINEPATH=Z:${CMAKE_BINARY_DIR}"
    "QT_PLUGIN_PATH=Z:${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}"
    "WINEDEBUG=-all")
