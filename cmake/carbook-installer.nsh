; The installer's own steps, inserted into CPack's NSIS template.
;
; Carbook works on the tables in datas of its working folder and opens
; Help.chm from there, so its Start-menu entry starts it in a data folder of
; the user's: %APPDATA%\Carbook, made at install for the installing user,
; with datas and a copy of the help. The template installs for all users;
; the data folder and the entries that start the program in it are the
; installing user's alone, so no other account gets an entry that starts in
; a folder it cannot write. Uninstalling leaves datas and whatever else the
; user keeps there; only the help's copy goes.

!include LogicLib.nsh

!define CARBOOK_DATA "$APPDATA\Carbook"
!define CARBOOK_ENTRY "Carbook.lnk"
!define CARBOOK_HELP_ENTRY "Carbook Help.lnk"

; The shell folders of the installing user, and back to the template's
; (all users when it runs as an administrator).
Var CarbookTemplatePrograms
!macro CarbookAsInstallingUser
  StrCpy $CarbookTemplatePrograms $SMPROGRAMS
  SetShellVarContext current
!macroend
!macro CarbookAsTemplate
  ${If} $CarbookTemplatePrograms != $SMPROGRAMS
    SetShellVarContext all
  ${EndIf}
!macroend

; In the Start-menu part of the installation: $STARTMENU_FOLDER is the
; folder chosen (or the default one, when silent).
!macro CarbookInstallUserFolder
  !insertmacro CarbookAsInstallingUser
  CreateDirectory "${CARBOOK_DATA}\datas"
  CopyFiles /SILENT "$INSTDIR\Help.chm" "${CARBOOK_DATA}"
  CreateDirectory "$SMPROGRAMS\$STARTMENU_FOLDER"
  ; A shortcut's working folder is the output folder at its making.
  SetOutPath "${CARBOOK_DATA}"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\${CARBOOK_ENTRY}" "$INSTDIR\carbook.exe"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\${CARBOOK_HELP_ENTRY}" "$INSTDIR\Help.chm"
  SetOutPath "$INSTDIR"
  !insertmacro CarbookAsTemplate
!macroend

; In the uninstaller, once for each Start-menu folder it knows ($MUI_TEMP),
; after the template has removed its key under the vendor's, which then
; goes too when nothing else is in it.
!macro CarbookRemoveShortcuts
  !insertmacro CarbookAsInstallingUser
  Delete "$SMPROGRAMS\$MUI_TEMP\${CARBOOK_ENTRY}"
  Delete "$SMPROGRAMS\$MUI_TEMP\${CARBOOK_HELP_ENTRY}"
  RMDir "$SMPROGRAMS\$MUI_TEMP"
  !insertmacro CarbookAsTemplate
  DeleteRegKey /ifempty SHCTX "Software\${CARBOOK_VENDOR}"
!macroend

!macro CarbookRemoveUserHelp
  !insertmacro CarbookAsInstallingUser
  Delete "${CARBOOK_DATA}\Help.chm"
  !insertmacro CarbookAsTemplate
!macroend
