; The Windows installer: per user, without administrator rights, in Korean.
; Built by the Windows build (packaging/windows/CMakeLists.txt), which defines:
;   VERSION      the program's version, as the build has it ("1.0")
;   VI_VERSION   the same in four parts for the version resource ("1.0.0.0")
;   ARCH         x64 or x86: the installer's own processor, as the program's
;   FILES        a generated script that defines ICON, the program's icon, and
;                the macros SKYJUMP_INSTALL_FILES and SKYJUMP_DELETE_FILES: the
;                program and every file beside it
;   OUTFILE      the installer to write
;
; It puts the game in %LOCALAPPDATA%\Programs\Skyjump with the marker
; installed.txt, by which the game keeps each user's stage file in
; %APPDATA%\Skyjump\FF.wpx. Nothing here ever touches that file: uninstalling
; or installing another version leaves it to the user.

Unicode true
!if "${ARCH}" == "x64"
  Target amd64-unicode
!else
  Target x86-unicode
!endif
SetCompressor /SOLID lzma
; School PCs often refuse elevation: everything goes to the user's own folders and keys.
RequestExecutionLevel user
ManifestSupportedOS all
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

!define PRODUCT_NAME "새싹 점프"
!define PUBLISHER "새싹 점프 개발자"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Skyjump"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
; The stage files' type, in the user's own classes.
!define CLASSES "Software\Classes"
!define STAGE_EXTENSION ".wpx"
!define STAGE_PROGID "Skyjump.StageFile"
!define STAGE_TYPE_NAME "새싹 점프 단계 파일"
; SHChangeNotify: the associations changed; no item named.
!define SHCNE_ASSOCCHANGED 0x08000000
!define SHCNF_IDLIST 0

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Skyjump"
; An installed copy is upgraded where it is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${VERSION}"

VIProductVersion "${VI_VERSION}"
VIFileVersion "${VI_VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\skyjump.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Korean"

VIAddVersionKey /LANG=${LANG_KOREAN} "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=${LANG_KOREAN} "FileDescription" "${PRODUCT_NAME} 설치 프로그램"
VIAddVersionKey /LANG=${LANG_KOREAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_KOREAN} "LegalCopyright" "© 2026 ${PUBLISHER}. 모든 권리 보유."
VIAddVersionKey /LANG=${LANG_KOREAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_KOREAN} "ProductVersion" "${VERSION}"

; An earlier installation is removed by its own uninstaller, which knows its
; files, in place (_?=), so nothing of the old version stays behind.
Function RemovePreviousInstallation
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0'
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}
FunctionEnd

Section "Install"
  SetShellVarContext current
  Call RemovePreviousInstallation

  SetOutPath "$INSTDIR"
  !insertmacro SKYJUMP_INSTALL_FILES
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ; The shortcut starts in the program's folder (the output path).
  CreateShortcut "${SHORTCUT}" "$INSTDIR\skyjump.exe" "" "$INSTDIR\skyjump.exe" 0

  ; Apps / Programs and Features.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\skyjump.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; A double click on a stage file opens it in the game.
  WriteRegStr HKCU "${CLASSES}\${STAGE_PROGID}" "" "${STAGE_TYPE_NAME}"
  WriteRegStr HKCU "${CLASSES}\${STAGE_PROGID}\DefaultIcon" "" "$INSTDIR\skyjump.exe,0"
  WriteRegStr HKCU "${CLASSES}\${STAGE_PROGID}\shell\open\command" "" \
    '"$INSTDIR\skyjump.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\${STAGE_EXTENSION}" "" "${STAGE_PROGID}"
  WriteRegStr HKCU "${CLASSES}\${STAGE_EXTENSION}\OpenWithProgids" "${STAGE_PROGID}" ""
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro SKYJUMP_DELETE_FILES
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only an empty folder goes: it may be one the user chose and filled.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"

  DeleteRegKey HKCU "${CLASSES}\${STAGE_PROGID}"
  ; The extension is left alone if another program has taken it since.
  ReadRegStr $0 HKCU "${CLASSES}\${STAGE_EXTENSION}" ""
  ${If} $0 == "${STAGE_PROGID}"
    DeleteRegValue HKCU "${CLASSES}\${STAGE_EXTENSION}" ""
  ${EndIf}
  DeleteRegValue HKCU "${CLASSES}\${STAGE_EXTENSION}\OpenWithProgids" "${STAGE_PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${STAGE_EXTENSION}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${STAGE_EXTENSION}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'
SectionEnd
