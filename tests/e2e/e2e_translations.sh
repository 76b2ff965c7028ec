#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Started in a German locale, the program shows Qt's own dialogs in German, while its windows and
# messages keep their English texts.
source "$(dirname "$0")/lib.sh"
export LANG=de_DE.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
start_desktop
start_program

press load
check "the open dialog has Qt's German title" window_shown "Öffnen"
answer_file_dialog "Öffnen" ""
press save
check "the refusal keeps its English text and title" \
    test "$(read_and_close_message Quorvane)" = "No vertices have been set. Can't save."
press exit
status=0
program_exit_status || status=$?
check "Exit ends the program" test "$status" -eq 0
