; What earlier mazewalk releases installed that this one does not: a release that drops a file or a folder
; from the zip moves its name here, so that a later installer still knows it as mazewalk's when it reads an
; earlier install's record (any other name there makes the record damaged), and removes it in the upgrade.
;   EARLIER_MAZEWALK_FILES DO:   !insertmacro DO "<path below the install folder>" "<its folder, or empty>"
;   EARLIER_MAZEWALK_FOLDERS DO: !insertmacro DO "<folder below the install folder>", deepest first
; Every release so far (0.1.0) installs the same names.
!macro EARLIER_MAZEWALK_FILES DO
!macroend
!macro EARLIER_MAZEWALK_FOLDERS DO
!macroend
