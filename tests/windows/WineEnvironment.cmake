# The Windows tests run under Wine: ctest starts each test program through it, with the program
# folder (adcview.exe's, holding the Qt and MinGW runtime DLLs) on Wine's search path and Qt's
# plugins where Qt finds the offscreen platform. Wine passes no QT_* variable on to a Windows
# program, but passes WINEQT_* as QT_*.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
file(COPY ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/Qt6Test.dll DESTINATION ${CMAKE_BINARY_DIR}/tests)
set(ADCVIEW_TEST_ENVIRONMENT
    "WINEPATH=Z:${CMAKE_BINARY_DIR}"
    "WINEQT_PLUGIN_PATH=Z:${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}"
    # Test output on stdout, messages on stderr: without a console Qt sends both to the debugger.
    "WINEQT_FORCE_STDERR_LOGGING=1"
    # The offscreen platform reads its fonts from a folder (Qt's own by default, which is empty).
    "WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/liberation2"
    "WINEDEBUG=-all")
