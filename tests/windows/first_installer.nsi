; The first installer's script, as commit 798f823 made it (packaging/windows/installer.nsi there, unchanged
; but for these two lines): it kept no record of what it installed. The windows tier builds it to make an
; install of that time, which this release's installer must upgrade. A shallow clone lacks that commit.
; The mazewalk installer: the zip's folder under Program Files, a Start menu shortcut and an uninstaller.
; makensis -DVERSION=... -DSOURCE=<the zip's folder> -DOUTFILE=<setup.exe> installer.nsi

Unicode true
Target amd64-unicode   ; a 64-bit installer (the default target is 32-bit), for a 64-bit program
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "mazewalk ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\mazewalk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\mazewalk"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "mazewalk"
  SetRegView 64
  SetShellVarContext all  ; the shortcut for every user, as the folder is
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the program in its own folder (the output path when it is made), where it finds
  ; its files as "..\".
  SetOutPath "$INSTDIR\bin"
  CreateShortCut "$SMPROGRAMS\mazewalk.lnk" "$INSTDIR\bin\mazewalk.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "mazewalk"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "mazewalk developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\mazewalk.lnk"
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\vertexshader.vs"
  Delete "$INSTDIR\fragmentshader.glsl"
  Delete "$INSTDIR\container.jpg"
  Delete "$INSTDIR\awesomeface.png"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
