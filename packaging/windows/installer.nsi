; The Windows installer of Jizdopis (NSIS 3, makensis).  scripts/package-windows
; builds it:
;   makensis -DVERSION=2.0 -DBUILD=build-windows -DICON=... -DOUTFILE=... installer.nsi
; Per machine into Program Files, Start menu entries, the document type
; (.jiz, "Jizdopis.Document") opening in the program with its own icon,
; jizdopis-cli.exe beside the program and, when chosen, on the system PATH,
; an uninstaller in "Apps & features".  /S installs and uninstalls silently;
; /PATH=1 puts the tool on PATH in a silent install too.
; A 64-bit installer, like the program (and Wine without its 32-bit part runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include WinMessages.nsh

!ifndef VERSION
  !error "VERSION is not set (-DVERSION=...)"
!endif
!ifndef BUILD
  !error "BUILD is not set (-DBUILD=the Windows build folder)"
!endif

!define APP "Jizdopis"
!define PROGID "Jizdopis.Document"
!define EXT ".jiz"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Jizdopis"
!define ENV_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1029 "ProductName" "${APP}"
VIAddVersionKey /LANG=1029 "FileDescription" "Instalace programu ${APP}"
VIAddVersionKey /LANG=1029 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1029 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1029 "CompanyName" "${APP}"
VIAddVersionKey /LANG=1029 "LegalCopyright" "${APP}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\jizdopis.exe"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"


Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Program Jizdopis a nástroj jizdopis-cli" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${BUILD}\src\app\jizdopis.exe"
  File "${BUILD}\tools\cli\jizdopis-cli.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\Jizdopis.lnk" "$INSTDIR\jizdopis.exe" "" "$INSTDIR\jizdopis.exe" 0
  CreateShortcut "$SMPROGRAMS\${APP}\Odinstalovat Jizdopis.lnk" "$INSTDIR\uninstall.exe"

  ; The document type: files named *.jiz open in the program, with the
  ; document's icon (resource 129 of the program); printing from the shell
  ; goes through the program's /p and /pt switches.
  WriteRegStr HKLM "Software\Classes\${EXT}" "" "${PROGID}"
  WriteRegStr HKLM "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Kniha jízd programu Jizdopis"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\jizdopis.exe",-129'
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell" "" "open"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open" "" "&Otevřít"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\jizdopis.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\print" "" "&Tisk"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\print\command" "" '"$INSTDIR\jizdopis.exe" /p "%1"'
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\printto\command" "" '"$INSTDIR\jizdopis.exe" /pt "%1" "%2" "%3" "%4"'
  WriteRegStr HKLM "Software\Classes\Applications\jizdopis.exe\shell\open\command" "" '"$INSTDIR\jizdopis.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\Applications\jizdopis.exe\SupportedTypes" "${EXT}" ""
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  ; "Apps & features".
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\jizdopis.exe",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Nástroj jizdopis-cli v proměnné PATH" SecPath
  ReadRegStr $0 HKLM "${ENV_KEY}" "Path"
  ${WordAdd} "$0" ";" "+$INSTDIR" $0
  WriteRegExpandStr HKLM "${ENV_KEY}" "Path" "$0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "OnPath" 1
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
SectionEnd

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ; /PATH=1 on the command line chooses the tool on PATH (silent installs).
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH=" $1
  ${IfNot} ${Errors}
  ${AndIf} $1 == "1"
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "OnPath"
  ${If} $0 == 1
    ReadRegStr $1 HKLM "${ENV_KEY}" "Path"
    ${un.WordAdd} "$1" ";" "-$INSTDIR" $1
    WriteRegExpandStr HKLM "${ENV_KEY}" "Path" "$1"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}

  ; The document type, only where it is still ours.
  ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
  ${If} $0 == "${PROGID}"
    DeleteRegKey HKLM "Software\Classes\${EXT}"
  ${Else}
    DeleteRegValue HKLM "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
  ${EndIf}
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  DeleteRegKey HKLM "Software\Classes\Applications\jizdopis.exe"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  Delete "$SMPROGRAMS\${APP}\Jizdopis.lnk"
  Delete "$SMPROGRAMS\${APP}\Odinstalovat Jizdopis.lnk"
  RMDir "$SMPROGRAMS\${APP}"

  Delete "$INSTDIR\jizdopis.exe"
  Delete "$INSTDIR\jizdopis-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
