; The Windows installer: the VST3 into Common Files\VST3, the app and the renderer into
; Program Files\Quillmar Audio\Orvex Plate, the factory presets into the shared documents
; folder the plug-in reads them from, a Start-menu entry and an entry in the system's list of
; installed programs. The uninstaller removes exactly that: the user's presets (in the user's
; own Documents) and settings stay. Built by the Windows build (cmake/Windows.cmake), which
; defines VERSION, OUTFILE, VST3_BUNDLE, APP, RENDERER and PRESETS.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define COMPANY "Quillmar Audio"
!define PRODUCT "Orvex Plate"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; PresetFolders.cpp: <shared documents>\<company>\<product>\Factory Presets
!define PRESET_ROOT "$DOCUMENTS\${COMPANY}\${PRODUCT}"
!define VST3_DIR "$COMMONFILES64\VST3\${PRODUCT}.vst3"
!define MENU_DIR "$SMPROGRAMS\${COMPANY}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Every machine-wide folder ($DOCUMENTS, $SMPROGRAMS) and the 64-bit registry.
Function .onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "Install"
    ; An earlier version's bundle and factory presets go first, so that nothing renamed or
    ; dropped since stays behind.
    RMDir /r "${VST3_DIR}"
    RMDir /r "${PRESET_ROOT}\Factory Presets"

    SetOutPath "$INSTDIR"
    File "/oname=${PRODUCT}.exe" "${APP}"
    File "/oname=orvex-plate-render.exe" "${RENDERER}"

    SetOutPath "${VST3_DIR}"
    File /r "${VST3_BUNDLE}/*"

    SetOutPath "${PRESET_ROOT}\Factory Presets"
    File /r "${PRESETS}/*"

    SetOutPath "$INSTDIR"
    CreateDirectory "${MENU_DIR}"
    CreateShortcut "${MENU_DIR}\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\orvex-plate-render.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$INSTDIR\.."
    RMDir /r "${VST3_DIR}"
    RMDir /r "${PRESET_ROOT}\Factory Presets"
    RMDir "${PRESET_ROOT}"
    RMDir "$DOCUMENTS\${COMPANY}"
    Delete "${MENU_DIR}\${PRODUCT}.lnk"
    RMDir "${MENU_DIR}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
