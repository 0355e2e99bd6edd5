; The mazewalk installer: the zip's folder under Program Files, a Start menu shortcut and an uninstaller.
; makensis -DVERSION=... -DSOURCE=<the zip's folder> -DFILES=<its files.nsh> -DOUTFILE=<setup.exe> installer.nsi
; (installer_files.cmake writes files.nsh from the zip's folder; -DEARLIER_FILES=<nsh> replaces
; earlier_files.nsh, the names earlier releases installed and this one does not.)
;
; The promise to the user: the installer writes only into a folder that is new, empty, or the folder where
; mazewalk is installed already (one install on a computer, with one entry and one shortcut), and there it
; removes and overwrites only what an earlier mazewalk put there; the uninstaller removes exactly the files
; its installer put there, each folder only once it is empty. Neither ever follows a link or junction out of
; the folder, nor touches a path outside it. Any other folder is refused, not asked about: a user who types
; C:\Users\me or C:\tools can lose a file by answering one question wrongly, while choosing another folder
; costs nothing, and the silent form (/S /D=) can ask nothing. A silent install into such a folder ends
; with status 2.
;
; What counts as an earlier install: only the folder that mazewalk's entry in the registry (HKLM, which only
; an administrator writes) names, and only where the record found there agrees. The installer runs elevated,
; and a folder outside Program Files may be one a standard user can write to: a record planted there, or a
; link made there, must not steer an administrator's deletes. So a record in a folder the entry does not
; name counts for nothing, and a record is read only as a list to choose from the names mazewalk releases
; install (this one's files and folders, earlier_files.nsh, the uninstaller and the record): a name outside
; that list (an absolute path, a drive, a leading \, a "..", a file no release installs), a section or a
; line of another form, or a record larger than a release writes, makes it damaged, and the folder refused.

Unicode true
Target amd64-unicode   ; a 64-bit installer (the default target is 32-bit), for a 64-bit program
SetCompressor /SOLID lzma
RequestExecutionLevel admin
; No file dates in the installer (NSIS stores each file's by default): the same files give the same bytes
; whenever and wherever they were built. Installed files take the time they are installed at.
SetDateSave off

!include LogicLib.nsh
!include StrFunc.nsh
${StrStr}
!include "${FILES}"
!ifndef EARLIER_FILES
  !define EARLIER_FILES "${__FILEDIR__}\earlier_files.nsh"
!endif
!include "${EARLIER_FILES}"

Name "mazewalk ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\mazewalk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\mazewalk"
; The folder page offers the existing install's folder, so that accepting it upgrades in place.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; What an install put into its folder, written there by the installer: [files] and [folders] name each
; path below the folder (the value 1), [removal] numbers the folders deepest first.
!define MANIFEST "mazewalk-install.ini"
!define RANDOM_SHORTCUT "mazewalk, a random maze.lnk"
; bytes: this release's record is some 700; a record many times larger is no release's, and reading it
; would only cost the user time.
!define MAX_RECORD_BYTES 16384

; The installer's version information (Explorer's Properties, Details).
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "mazewalk"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "mazewalk ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "the mazewalk developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 the mazewalk developers; MIT licence"

; The stub (NSIS 3) limits its own DLL search to System32 before it loads a DLL by name, but COMCTL32 is one
; of its imports, which Windows resolves before any of its code runs, from the installer's folder first (a
; Downloads folder, say) unless a manifest names it. XPStyle's manifest names Common Controls 6, which
; Windows takes from its side-by-side store alone (and the pages get the system's look).
XPStyle on

Page directory "" "" leaveDirectory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; ${var} = 1 when path is a reparse point (a junction or a symbolic link; under Wine, a Unix symbolic
; link, which Wine shows as a folder), else 0 (a missing path included). Uses the stack.
!macro isLink path var
  System::Call 'kernel32::GetFileAttributesW(w "${path}") i .s'
  Pop ${var}
  ${If} ${var} = -1  ; INVALID_FILE_ATTRIBUTES: no such path
    StrCpy ${var} 0
  ${Else}
    IntOp ${var} ${var} & 0x400  ; FILE_ATTRIBUTE_REPARSE_POINT
    ${If} ${var} <> 0
      StrCpy ${var} 1
    ${EndIf}
  ${EndIf}
!macroend

; (the uninstaller's) $R6 = 1 when $INSTDIR\$R5 or a folder on the way to it (below $INSTDIR) is a link, else 0.
; Uses $0 to $3.
!macro LINK_ON_PATH un
Function ${un}linkOnPath
  StrCpy $R6 0
  StrLen $1 $R5
  StrCpy $0 0
  ${Do}
    IntOp $0 $0 + 1
    ${If} $0 > $1
      ${Break}
    ${EndIf}
    StrCpy $2 $R5 1 $0
    ${If} $2 == "\"
    ${OrIf} $0 = $1
      StrCpy $2 $R5 $0
      !insertmacro isLink "$INSTDIR\$2" $3
      ${If} $3 = 1
        StrCpy $R6 1
        ${Break}
      ${EndIf}
    ${EndIf}
  ${Loop}
FunctionEnd
!macroend

!insertmacro LINK_ON_PATH "un."

; $R6 = 1 when $R5 names a file (matchFile) or a folder (matchFolder) that a mazewalk release installs.
!macro matchFile path folder
  ${If} $R5 == "${path}"
    StrCpy $R6 1
  ${EndIf}
!macroend
!macro matchFolder folder
  ${If} $R5 == "${folder}"
    StrCpy $R6 1
  ${EndIf}
!macroend
Function knownFile
  StrCpy $R6 0
  !insertmacro MAZEWALK_FILES matchFile
  !insertmacro EARLIER_MAZEWALK_FILES matchFile
  ${If} $R5 == "uninstall.exe"
  ${OrIf} $R5 == "${MANIFEST}"
    StrCpy $R6 1
  ${EndIf}
FunctionEnd
Function knownFolder
  StrCpy $R6 0
  !insertmacro MAZEWALK_FOLDERS matchFolder
  !insertmacro EARLIER_MAZEWALK_FOLDERS matchFolder
FunctionEnd

; $R0 = why $R5, a name in the record, is not one of mazewalk's.
Function foreignName
  StrCpy $R0 "its record ${MANIFEST} is damaged: it names $R5, which no mazewalk release installs"
  StrCpy $0 $R5 1
  ${StrStr} $1 $R5 ":"
  ${StrStr} $2 $R5 ".."
  ${If} $0 == "\"
  ${OrIf} $0 == "/"
  ${OrIf} $1 != ""
  ${OrIf} $2 != ""
    StrCpy $R0 "$R0 (a path outside the folder)"
  ${EndIf}
  StrCpy $R0 "$R0."
FunctionEnd

; Reads $INSTDIR's record whole and sets $R0 to why it is damaged ("" when it is not): larger than a
; release writes, a line or a section of another form, a name no release installs. Uses $0 to $9, $R5, $R6.
Function checkRecord
  StrCpy $R0 ""
  ClearErrors
  FileOpen $9 "$INSTDIR\${MANIFEST}" r
  ${If} ${Errors}
    StrCpy $R0 "its record ${MANIFEST} cannot be read."
    Return
  ${EndIf}
  FileSeek $9 0 END $0
  ${If} $0 > ${MAX_RECORD_BYTES}
    FileClose $9
    StrCpy $R0 "its record ${MANIFEST} is damaged: it is larger ($0 bytes) than any mazewalk release writes."
    Return
  ${EndIf}
  FileSeek $9 0 SET
  StrCpy $8 ""  ; the section
  ${Do}
    ClearErrors
    FileRead $9 $3
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    ${Do}  ; the line's end off
      StrCpy $4 $3 1 -1
      ${If} $4 == "$\r"
      ${OrIf} $4 == "$\n"
        StrCpy $3 $3 -1
      ${Else}
        ${Break}
      ${EndIf}
    ${Loop}
    ${If} $3 == ""
      ${Continue}
    ${EndIf}
    StrCpy $4 $3 1
    ${If} $4 == "["
      StrCpy $8 $3
      ${If} $8 != "[files]"
      ${AndIf} $8 != "[folders]"
      ${AndIf} $8 != "[removal]"
        StrCpy $R0 "its record ${MANIFEST} is damaged: it has a section $8, which no mazewalk release writes."
        ${Break}
      ${EndIf}
      ${Continue}
    ${EndIf}
    ; key=value
    StrLen $7 $3
    StrCpy $6 0
    ${Do}
      ${If} $6 >= $7
        ${Break}
      ${EndIf}
      StrCpy $4 $3 1 $6
      ${If} $4 == "="
        ${Break}
      ${EndIf}
      IntOp $6 $6 + 1
    ${Loop}
    StrCpy $4 $3 $6  ; the key
    IntOp $6 $6 + 1
    StrCpy $5 $3 "" $6  ; the value
    ${If} $6 > $7
    ${OrIf} $8 == ""
      StrCpy $R5 $3
      Call foreignName
      ${Break}
    ${EndIf}
    ${If} $8 == "[removal]"
      StrCpy $R5 $5
      Call knownFolder
    ${Else}
      StrCpy $R5 $4
      ${If} $8 == "[files]"
        Call knownFile
      ${Else}
        Call knownFolder
      ${EndIf}
      ${If} $5 != "1"
        StrCpy $R6 0
      ${EndIf}
    ${EndIf}
    ${If} $R6 <> 1
      Call foreignName
      ${Break}
    ${EndIf}
  ${Loop}
  FileClose $9
FunctionEnd

; The folder mazewalk's entry in the registry names as its install, into $R8; "" when there is none or
; its uninstaller is gone (a folder removed by hand). The first installers wrote no InstallLocation, only
; UninstallString: "<folder>\uninstall.exe", in quotes.
Function registeredFolder
  SetRegView 64
  ReadRegStr $R8 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R8 == ""
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
    StrCpy $1 $0 1
    ${If} $1 == '"'
      StrCpy $0 $0 "" 1
      StrCpy $0 $0 -1
    ${EndIf}
    StrCpy $1 $0 "" -14
    ${If} $1 == "\uninstall.exe"
      StrCpy $R8 $0 -14
    ${EndIf}
  ${EndIf}
  ${If} $R8 != ""
  ${AndIfNot} ${FileExists} "$R8\uninstall.exe"
    StrCpy $R8 ""
  ${EndIf}
FunctionEnd

; The first name in $INSTDIR (neither . nor ..) into $R5; "" when it is empty.
Function firstEntry
  StrCpy $R5 ""
  FindFirst $0 $1 "$INSTDIR\*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
      StrCpy $R5 $1
      ${Break}
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
FunctionEnd

; What the first installers (before the record) put into their folder, exactly: the zip's folder of the
; time and uninstall.exe (13 files), and from the second of them on, glad's notice with the two licences
; it names (16). They kept no record, and their uninstaller removed bin\ and licenses\ whole.
!macro FIRST_INSTALL_FILES DO
  !insertmacro ${DO} "LICENSE.txt"
  !insertmacro ${DO} "README.txt"
  !insertmacro ${DO} "awesomeface.png"
  !insertmacro ${DO} "container.jpg"
  !insertmacro ${DO} "fragmentshader.glsl"
  !insertmacro ${DO} "vertexshader.vs"
  !insertmacro ${DO} "uninstall.exe"
  !insertmacro ${DO} "bin\mazewalk.exe"
  !insertmacro ${DO} "licenses\GLFW.txt"
  !insertmacro ${DO} "licenses\gcc-runtime.txt"
  !insertmacro ${DO} "licenses\glm.txt"
  !insertmacro ${DO} "licenses\mingw-w64.txt"
  !insertmacro ${DO} "licenses\stb.txt"
!macroend
!define FIRST_INSTALL_COUNT 13
!macro FIRST_INSTALL_NOTICES DO
  !insertmacro ${DO} "licenses\glad.txt"
  !insertmacro ${DO} "licenses\Apache-2.0.txt"
  !insertmacro ${DO} "licenses\CC0-1.0.txt"
!macroend
!define FIRST_INSTALL_NOTICE_COUNT 3
!macro matchFirst path
  ${If} $R5 == "${path}"
    StrCpy $R6 1
  ${EndIf}
!macroend
!macro matchNotice path
  ${If} $R5 == "${path}"
    StrCpy $R6 2
  ${EndIf}
!macroend

; Whether $INSTDIR holds exactly what one of the first installers put there; $R0 = why not ("" when it
; does). Walks the tree, never into a link. Uses $0 to $2, $R1 to $R7 and the stack.
Function checkFirstInstall
  StrCpy $R0 ""
  StrCpy $R7 0  ; files of theirs found
  StrCpy $R4 0  ; of those, the second installer's notices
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
    FindFirst $0 $1 "$R2\*"
    ${DoWhile} $1 != ""
      ${If} $1 != "."
      ${AndIf} $1 != ".."
      ${AndIf} $R0 == ""
        StrCpy $R5 "$1"
        ${If} $R1 != ""
          StrCpy $R5 "$R1\$1"
        ${EndIf}
        !insertmacro isLink "$R2\$1" $2
        ${If} $2 = 1
          StrCpy $R0 "it holds $R5, a link, which no mazewalk installer makes."
        ${ElseIf} ${FileExists} "$R2\$1\*.*"
          ${If} $R5 == "bin"
          ${OrIf} $R5 == "licenses"
            Push "$R5"
          ${Else}
            StrCpy $R0 "it holds the folder $R5, which that installer did not put there."
          ${EndIf}
        ${Else}
          StrCpy $R6 0
          !insertmacro FIRST_INSTALL_FILES matchFirst
          !insertmacro FIRST_INSTALL_NOTICES matchNotice
          ${If} $R6 = 0
            StrCpy $R0 "it holds the file $R5, which that installer did not put there."
          ${Else}
            IntOp $R7 $R7 + 1
            ${If} $R6 = 2
              IntOp $R4 $R4 + 1
            ${EndIf}
          ${EndIf}
        ${EndIf}
      ${EndIf}
      FindNext $0 $1
    ${Loop}
    FindClose $0
  ${Loop}
  ${If} $R0 == ""
    IntOp $R7 $R7 - $R4
    ${If} $R4 <> 0
    ${AndIf} $R4 <> ${FIRST_INSTALL_NOTICE_COUNT}
      StrCpy $R7 -1  ; some of the notices only
    ${EndIf}
    ${If} $R7 <> ${FIRST_INSTALL_COUNT}
      StrCpy $R0 "some of the files that installer put there are missing."
    ${EndIf}
  ${EndIf}
  ${If} $R0 != ""
    StrCpy $R0 "$INSTDIR was installed by one of mazewalk's first installers, which kept no record of what \
they installed, and it is not exactly what they put there: $R0 To upgrade it, move your own files out of \
$INSTDIR (its uninstaller removes bin and licenses whole), run $INSTDIR\uninstall.exe, then install again."
  ${EndIf}
FunctionEnd

!macro refuseLink folder
  ${If} $R0 == ""
    !insertmacro isLink "$INSTDIR\${folder}" $0
    ${If} $0 = 1
      StrCpy $R0 "its folder ${folder} is a link to another place, which no mazewalk installer makes."
    ${EndIf}
  ${EndIf}
!macroend

; Sets $R0 to why mazewalk may not be installed into $INSTDIR ("" when it may) and $R9 to what is there:
; "new" (no folder, or an empty one), "record" (the registered install, with its record), "first" (the
; registered install, made by one of the first installers). Uses $0 to $9, $R1 to $R8 and the stack.
Function checkFolder
  StrCpy $R0 ""
  StrCpy $R9 "new"
  Call registeredFolder
  ${If} ${FileExists} "$INSTDIR"
  ${AndIfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R0 "$INSTDIR is a file."
    Return
  ${EndIf}
  !insertmacro isLink "$INSTDIR" $0
  ${If} $0 = 1
    StrCpy $R0 "$INSTDIR is a link to another folder."
    Return
  ${EndIf}
  ; One install, with one entry and one shortcut: a second would share them, and uninstalling either would
  ; take both from the other.
  ${If} $R8 != ""
  ${AndIf} $R8 != $INSTDIR
    StrCpy $R0 "mazewalk is installed already, in $R8. To upgrade it, install into that folder; to install \
it here instead, first uninstall it (Settings, Apps, or $R8\uninstall.exe)."
    Return
  ${EndIf}
  Call firstEntry
  ${If} $R5 == ""
    Return
  ${EndIf}
  ${If} $R8 == ""
    ${If} ${FileExists} "$INSTDIR\${MANIFEST}"
      StrCpy $R0 "$INSTDIR holds a mazewalk install record (${MANIFEST}), but mazewalk's entry in \
Windows' list of installed programs does not name this folder, so it is not taken for an install."
    ${ElseIf} ${FileExists} "$INSTDIR\$R5\*.*"
      StrCpy $R0 "$INSTDIR holds the folder $R5, which no earlier mazewalk install put there."
    ${Else}
      StrCpy $R0 "$INSTDIR holds the file $R5, which no earlier mazewalk install put there."
    ${EndIf}
    Return
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\${MANIFEST}"
    StrCpy $R9 "first"
    Call checkFirstInstall
    Return
  ${EndIf}
  StrCpy $R9 "record"
  Call checkRecord
  ${If} $R0 == ""
    ; Nothing is written or removed through a link: a folder of mazewalk's that is one refuses the folder.
    !insertmacro MAZEWALK_FOLDERS refuseLink
    !insertmacro EARLIER_MAZEWALK_FOLDERS refuseLink
  ${EndIf}
  ${If} $R0 != ""
    StrCpy $R0 "mazewalk's install in $INSTDIR cannot be upgraded: $R0 Uninstall it first (Settings, Apps, \
or $INSTDIR\uninstall.exe), then install again."
  ${EndIf}
FunctionEnd

; The earlier install's files, before this one's are written: what its record lists (only names some
; mazewalk release installs, checked) or, for a first installer's, its file set; then its folders, each
; only when empty. A file of the user's stays, and so does its folder.
!macro removeRecorded path folder
  ReadINIStr $0 "$INSTDIR\${MANIFEST}" files "${path}"
  ${If} $0 == "1"
    Delete "$INSTDIR\${path}"
  ${EndIf}
!macroend
!macro removeRecordedFolder folder
  ReadINIStr $0 "$INSTDIR\${MANIFEST}" folders "${folder}"
  ${If} $0 == "1"
    RMDir "$INSTDIR\${folder}"  ; only when empty
  ${EndIf}
!macroend
!macro removeFirst path
  Delete "$INSTDIR\${path}"
!macroend
Function removeEarlier
  ${If} $R9 == "record"
    !insertmacro MAZEWALK_FILES removeRecorded
    !insertmacro EARLIER_MAZEWALK_FILES removeRecorded
    Delete "$INSTDIR\uninstall.exe"
    !insertmacro EARLIER_MAZEWALK_FOLDERS removeRecordedFolder
    !insertmacro MAZEWALK_FOLDERS removeRecordedFolder
    Delete "$INSTDIR\${MANIFEST}"
  ${ElseIf} $R9 == "first"
    !insertmacro FIRST_INSTALL_FILES removeFirst
    !insertmacro FIRST_INSTALL_NOTICES removeFirst
    RMDir "$INSTDIR\licenses"
    RMDir "$INSTDIR\bin"
  ${EndIf}
FunctionEnd

!define REFUSAL "mazewalk installs only into a new or empty folder, or into the folder where it is \
installed already, to upgrade it, so that no file of yours is overwritten, nor removed when mazewalk is \
uninstalled. Choose another folder (Browse adds \mazewalk to the folder you pick)."

Function .onInit
  SetRegView 64
  ; InstallDirRegKey offers the entry's folder even where that install is gone (removed by hand): then the
  ; usual folder is offered instead.
  Call registeredFolder
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R8 == ""
  ${AndIf} $0 != ""
  ${AndIf} $0 == $INSTDIR
    StrCpy $INSTDIR "$PROGRAMFILES64\mazewalk"
  ${EndIf}
  ${If} ${Silent}
    Call checkFolder
    ${If} $R0 != ""
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function leaveDirectory
  Call checkFolder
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
  Call checkFolder
  ${If} $R0 != ""
    SetErrorLevel 2
    Abort "$R0"
  ${EndIf}
  Call removeEarlier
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
  ; The play options' door for a user who never opens cmd: a new random maze whose walls stop the eye.
  CreateShortCut "$SMPROGRAMS\${RANDOM_SHORTCUT}" "$INSTDIR\bin\mazewalk.exe" "--random --solid"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "mazewalk"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\mazewalk.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the mazewalk developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; KiB, as Settings reads it: the installed files, not the uninstaller and its record.
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${MAZEWALK_SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; A file is removed only where no folder on its way is a link: through one, the path names a file
; elsewhere. A folder that is a link is removed as a link (RemoveDirectory takes the link, never what it
; points to; Wine 8 refuses to, and leaves it).
!macro uninstallFile path folder
  StrCpy $R6 0
  !if "${folder}" != ""
    StrCpy $R5 "${folder}"
    Call un.linkOnPath
  !endif
  ${If} $R6 = 0
    Delete "$INSTDIR\${path}"
  ${EndIf}
!macroend
!macro uninstallFolder folder
  RMDir "$INSTDIR\${folder}"  ; only when empty, or a link
!macroend

; Exactly what the installer put there, from the same list; a file of the user's in the same folders stays,
; and so do they. The entry and the shortcut go only when the entry names this install.
Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  !insertmacro MAZEWALK_FILES uninstallFile
  Delete "$INSTDIR\${MANIFEST}"
  Delete "$INSTDIR\uninstall.exe"
  !insertmacro MAZEWALK_FOLDERS uninstallFolder
  RMDir "$INSTDIR"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Delete "$SMPROGRAMS\mazewalk.lnk"
    Delete "$SMPROGRAMS\${RANDOM_SHORTCUT}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
