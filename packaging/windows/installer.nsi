; adcview's Windows installer. Built by scripts/package-windows with makensis, which defines:
;   VERSION  the program's version (the CMake project's)
;   STAGE    the program's folder, as `cmake --install` lays it out
;   OUTFILE  the installer to write
;   ICON     the program's icon (adcview.ico)
;   UNINSTALL_LIST  a file of Delete/RMDir lines removing exactly the staged files
; Silent install and uninstall with /S. Installing over an installed version removes it first.
; A 64-bit installer: it installs a 64-bit program, and needs no 32-bit Windows layer to run.
Target amd64-unicode
!include LogicLib.nsh

!define NAME "adcview"
!define PUBLISHER "The adcview developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\adcview"
!define VIEWER_NAME "adcview Recording Viewer"
; The viewer offered in Explorer's "Open with" for .csv files, never made their default: a
; ProgID listed under the type's OpenWithProgids, and the program's own entry.
!define VIEWER_PROGID "adcview.Recording"
!define VIEWER_APP_KEY "Software\Classes\Applications\adcview-view.exe"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
RequestExecutionLevel admin
Icon "${ICON}"
UninstallIcon "${ICON}"
LicenseData "${STAGE}\LICENSE.txt"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${NAME} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}. MIT licence."

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ; An installed version: install where it is, after its own uninstaller has removed it.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Section "adcview"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ; _? runs the uninstaller in place, so that this waits for it.
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\adcview.exe" "" "$INSTDIR\adcview.exe" 0
  CreateShortcut "$SMPROGRAMS\${VIEWER_NAME}.lnk" "$INSTDIR\adcview-view.exe" "" \
                 "$INSTDIR\adcview-view.exe" 0

  WriteRegStr HKLM "Software\Classes\${VIEWER_PROGID}" "" "adcview recording"
  WriteRegStr HKLM "Software\Classes\${VIEWER_PROGID}\DefaultIcon" "" "$INSTDIR\adcview-view.exe,0"
  WriteRegStr HKLM "Software\Classes\${VIEWER_PROGID}\shell\open\command" "" \
              '"$INSTDIR\adcview-view.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\.csv\OpenWithProgids" "${VIEWER_PROGID}" ""
  WriteRegStr HKLM "${VIEWER_APP_KEY}" "FriendlyAppName" "${VIEWER_NAME}"
  WriteRegStr HKLM "${VIEWER_APP_KEY}\SupportedTypes" ".csv" ""
  WriteRegStr HKLM "${VIEWER_APP_KEY}\shell\open\command" "" '"$INSTDIR\adcview-view.exe" "%1"'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\adcview.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SMPROGRAMS\${VIEWER_NAME}.lnk"
  DeleteRegValue HKLM "Software\Classes\.csv\OpenWithProgids" "${VIEWER_PROGID}"
  ; The type's key and its list stay: other programs' entries live there (/ifempty would drop
  ; their values).
  DeleteRegKey HKLM "Software\Classes\${VIEWER_PROGID}"
  DeleteRegKey HKLM "${VIEWER_APP_KEY}"
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR" ; only if nothing of the user's is left in it
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
