; The mazewalk installer: the zip's folder under Program Files, a Start menu shortcut and an uninstaller.
; makensis -DVERSION=... -DSOURCE=<the zip's folder> -DFILES=<its files.nsh> -DOUTFILE=<setup.exe> installer.nsi
; (installer_files.cmake writes files.nsh from the zip's folder.)
;
; The promise to the user: the installer writes only into a folder that is new, empty, or an earlier
; mazewalk install holding nothing else, and overwrites nothing an earlier mazewalk did not put there;
; the uninstaller removes exactly the files its installer put there, each folder only once it is empty.
; A folder that holds anything else is refused, not asked about: a user who types C:\Users\me or C:\tools
; can lose a file by answering one question wrongly, while choosing another folder costs nothing, and the
; silent form (/S /D=) can ask nothing. A silent install into such a folder ends with status 2.

Unicode true
Target amd64-unicode   ; a 64-bit installer (the default target is 32-bit), for a 64-bit program
SetCompressor /SOLID lzma
RequestExecutionLevel admin
; No file dates in the installer (NSIS stores each file's by default): the same files give the same bytes
; whenever and wherever they were built. Installed files take the time they are installed at.
SetDateSave off

!include LogicLib.nsh
!include "${FILES}"

Name "mazewalk ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\mazewalk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\mazewalk"
; What an install put into its folder, written there by the installer: [files] and [folders] name each
; path below the folder (the value 1), [removal] numbers the folders deepest first. A later installer
; reads it to tell an earlier mazewalk install from a folder of the user's.
!define MANIFEST "mazewalk-install.ini"

; The stub (NSIS 3) limits its own DLL search to System32 before it loads a DLL by name, but COMCTL32 is one
; of its imports, which Windows resolves before any of its code runs, from the installer's folder first (a
; Downloads folder, say) unless a manifest names it. XPStyle's manifest names Common Controls 6, which
; Windows takes from its side-by-side store alone (and the pages get the system's look).
XPStyle on

Page directory "" "" leaveDirectory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Walks $INSTDIR's tree and sets $R0 to why it may not be installed into ("" when it may): it is a file, or
; it holds a file or folder that the manifest of an earlier install there does not list (an empty or
; missing folder holds none). With $R9 "remove" (once a check has passed) it removes every file it finds,
; all of them the earlier install's, and then that install's folders, each only when empty: an upgrade
; leaves nothing of the earlier version behind. Uses $R0 to $R9 and the stack.
Function walkFolder
  StrCpy $R0 ""
  ${If} ${FileExists} "$INSTDIR"
  ${AndIfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R0 "$INSTDIR is a file."
    Return
  ${EndIf}
  StrCpy $R8 "$INSTDIR\${MANIFEST}"
  Push "|"  ; below the folders still to walk (no path holds |)
  Push ""   ; the install folder itself
  ${Do}
    Pop $R1
    ${If} $R1 == "|"
      ${Break}
    ${EndIf}
    ${If} $R0 != ""
      ${Continue}  ; refused already: the rest of the stack is emptied
    ${EndIf}
    StrCpy $R2 "$INSTDIR"
    ${If} $R1 != ""
      StrCpy $R2 "$INSTDIR\$R1"
    ${EndIf}
    FindFirst $R3 $R4 "$R2\*"
    ${DoWhile} $R4 != ""  ; FindNext gives "" after the last one
      ${If} $R4 != "."
      ${AndIf} $R4 != ".."
      ${AndIf} $R0 == ""
        StrCpy $R5 "$R4"
        ${If} $R1 != ""
          StrCpy $R5 "$R1\$R4"
        ${EndIf}
        ${If} ${FileExists} "$R2\$R4\*.*"
          ReadINIStr $R6 "$R8" folders "$R5"
          ${If} $R6 == "1"
            Push "$R5"
          ${Else}
            StrCpy $R0 "$INSTDIR holds the folder $R5, which no earlier mazewalk install put there."
          ${EndIf}
        ${Else}
          ReadINIStr $R6 "$R8" files "$R5"
          ${If} $R6 != "1"
            StrCpy $R0 "$INSTDIR holds the file $R5, which no earlier mazewalk install put there."
          ${ElseIf} $R9 == "remove"
          ${AndIf} $R5 != "${MANIFEST}"
            Delete "$R2\$R4"
          ${EndIf}
        ${EndIf}
      ${EndIf}
      FindNext $R3 $R4
    ${Loop}
    FindClose $R3
  ${Loop}
  ${If} $R0 == ""
  ${AndIf} $R9 == "remove"
    StrCpy $R7 1
    ${Do}
      ReadINIStr $R6 "$R8" removal "$R7"
      ${If} $R6 == ""
        ${Break}
      ${EndIf}
      RMDir "$INSTDIR\$R6"  ; only when empty
      IntOp $R7 $R7 + 1
    ${Loop}
    Delete "$R8"
  ${EndIf}
FunctionEnd

!define REFUSAL "mazewalk installs only into a new or empty folder, or over an earlier mazewalk install \
that holds nothing else, so that no file of yours is overwritten, nor removed when mazewalk is \
uninstalled. Choose another folder (Browse adds \mazewalk to the folder you pick)."

Function .onInit
  ${If} ${Silent}
    StrCpy $R9 ""
    Call walkFolder
    ${If} $R0 != ""
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function leaveDirectory
  StrCpy $R9 ""
  Call walkFolder
  ${If} $R0 != ""
    MessageBox MB_OK|MB_ICONSTOP "$R0$\r$\n$\r$\n${REFUSAL}"
    Abort  ; back to the directory page
  ${EndIf}
FunctionEnd

; One file of the list: installed, and named in the manifest.
!macro installFile path folder
  !if "${folder}" == ""
    SetOutPath "$INSTDIR"
  !else
    SetOutPath "$INSTDIR\${folder}"
  !endif
  File "${SOURCE}\${path}"
  WriteINIStr "$INSTDIR\${MANIFEST}" files "${path}" 1
!macroend
!macro listFolder folder
  WriteINIStr "$INSTDIR\${MANIFEST}" folders "${folder}" 1
  IntOp $R7 $R7 + 1
  WriteINIStr "$INSTDIR\${MANIFEST}" removal $R7 "${folder}"
!macroend

Section "mazewalk"
  SetRegView 64
  SetShellVarContext all  ; the shortcut for every user, as the folder is
  ; Checked again here, right before anything is written, and the earlier install's files removed.
  StrCpy $R9 ""
  Call walkFolder
  ${If} $R0 != ""
    SetErrorLevel 2
    Abort "$R0"
  ${EndIf}
  StrCpy $R9 "remove"
  Call walkFolder
  CreateDirectory "$INSTDIR"
  WriteINIStr "$INSTDIR\${MANIFEST}" files "${MANIFEST}" 1
  WriteINIStr "$INSTDIR\${MANIFEST}" files "uninstall.exe" 1
  !insertmacro MAZEWALK_FILES installFile
  StrCpy $R7 0
  !insertmacro MAZEWALK_FOLDERS listFolder
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the program in its own folder (the output path when it is made), where it finds
  ; its files as "..\".
  SetOutPath "$INSTDIR\bin"
  CreateShortCut "$SMPROGRAMS\mazewalk.lnk" "$INSTDIR\bin\mazewalk.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "mazewalk"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "mazewalk developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

!macro uninstallFile path folder
  Delete "$INSTDIR\${path}"
!macroend
!macro uninstallFolder folder
  RMDir "$INSTDIR\${folder}"  ; only when empty
!macroend

; Exactly what the installer put there, from the same list; a file of the user's in the same folders stays,
; and so do they.
Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\mazewalk.lnk"
  !insertmacro MAZEWALK_FILES uninstallFile
  Delete "$INSTDIR\${MANIFEST}"
  Delete "$INSTDIR\uninstall.exe"
  !insertmacro MAZEWALK_FOLDERS uninstallFolder
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
