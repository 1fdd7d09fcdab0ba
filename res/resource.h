// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Resource numbers: dialogs, controls, commands. Each control's objectName is
// its id name (for example "IDC_NOTE1"), for tests and accessibility.

// Menu, accelerators, icon and document template of the main frame.
constexpr int IDR_MAINFRAME = 128;

// Dialogs.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_MIDI_FORM = 101;
constexpr int IDD_ADD = 103;
constexpr int IDD_SEARCH_MELODY = 104;
constexpr int IDD_RESULTS_DATABASE = 105;
constexpr int IDD_SEARCH_DIRECTORY = 106;
constexpr int IDD_RESULTS_DIRECTORY = 107;

// Catalogue form.
constexpr int IDC_TUNE_LIST = 1000;

// Add/Edit tune dialog.
constexpr int IDC_PATH = 1001;
constexpr int IDC_TUNE_TITLE = 1003;
constexpr int IDC_COMPOSER = 1004;
constexpr int IDC_COMMENTS = 1005;
constexpr int IDC_BROWSE = 1006;
constexpr int IDC_GENRE = 1007;
constexpr int IDC_STYLE = 1008;

// Search Melody dialog: note boxes 1 to 12 are 1010 to 1021.
constexpr int IDC_SEARCH = 1009;
constexpr int IDC_NOTE1 = 1010;
constexpr int IDC_NOTE12 = 1021;
constexpr int IDC_ALL_KEYS = 1025;
constexpr int IDC_IGNORE_HARMONY = 1026;
constexpr int IDC_WRONG_NOTES = 1029;

// Results dialogs.
constexpr int IDC_FILE_PATH = 1009;
constexpr int IDC_RESULT_LIST = 1015;
constexpr int IDC_MELODY_LABEL = 1024;
constexpr int IDC_MELODY_LABEL_DIR = 1028;

// Search Directory dialog.
constexpr int IDC_DIR_SEARCH = 1017;
constexpr int IDC_DIR_TREE = 1027;

// Progress strip children.
constexpr int IDC_STATUS_PROGRESS = 256;
constexpr int IDC_STATUS_CANCEL = 257;

// Commands.
constexpr int ID_SEARCH_MELODYDATABASE = 32771;
constexpr int ID_RECORD_ADD = 32772;
constexpr int ID_RECORD_EDIT = 32773;
constexpr int ID_RECORD_DELETE = 32774;
constexpr int ID_VIEW_RESIZECOLUMNS = 32775;
constexpr int ID_SEARCH_MELODYDIRECTORY = 32776;
constexpr int ID_RECORD_IMPORTFOLDERS = 32785;
constexpr int ID_RECORD_PLAY = 32786;
constexpr int ID_RECORD_STOP = 32787;
constexpr int ID_OPTIONS_SOUNDFONT = 32788;
constexpr int ID_OPTIONS_USECACHE = 32789;
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
