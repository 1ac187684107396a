#pragma once
// Resource numbers of the program.

// Dialog templates.
inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDD_MAIN = 102;

// Strings.
inline constexpr unsigned IDS_ABOUTBOX = 101;
inline constexpr unsigned IDS_FAILED_TO_OPEN = 200;
inline constexpr unsigned IDS_READ_INCOMPLETE = 201;
inline constexpr unsigned IDS_POOL_EMPTY = 202;
inline constexpr unsigned IDS_POOL_RAN_OUT = 203;
inline constexpr unsigned IDS_ROSTER_FILTER = 204;
inline constexpr unsigned IDS_ROSTER_EXTENSION = 205;
inline constexpr unsigned IDS_ROSTER_HOLDS_NONE = 208;
inline constexpr unsigned IDS_COLUMN_NO = 210;
inline constexpr unsigned IDS_COLUMN_NAME = 211;
inline constexpr unsigned IDS_COLUMN_CHN_NAME = 212;
inline constexpr unsigned IDS_COLUMN_TEL = 213;
inline constexpr unsigned IDS_COLUMN_CLUB = 214;
inline constexpr unsigned IDS_READOUT_FACE = 215;
// What assistive technology is told: announcements, the list's name, the buttons' purpose.
inline constexpr unsigned IDS_ANNOUNCE_STARTED = 220;
inline constexpr unsigned IDS_ANNOUNCE_STARTED_ONE = 221;
inline constexpr unsigned IDS_ANNOUNCE_PLACE = 222;
inline constexpr unsigned IDS_ANNOUNCE_WINNER = 223;
inline constexpr unsigned IDS_ANNOUNCE_FINISHED = 224;
inline constexpr unsigned IDS_ANNOUNCE_FINISHED_ONE = 225;
inline constexpr unsigned IDS_WINNERS_NAME = 226;
inline constexpr unsigned IDS_START_DESCRIPTION = 227;
inline constexpr unsigned IDS_STOP_DESCRIPTION = 228;
inline constexpr unsigned IDS_CLOSE_DESCRIPTION = 229;
// Copying the winners list out: the window menu's entry and what is said after a copy.
inline constexpr unsigned IDS_COPY_WINNERS = 230;
inline constexpr unsigned IDS_ANNOUNCE_COPIED = 231;
inline constexpr unsigned IDS_ANNOUNCE_COPIED_ONE = 232;

// Icon and bitmap.
inline constexpr unsigned IDR_MAINFRAME = 128;
inline constexpr unsigned IDB_BACKGROUND = 130;

// Menu commands. The window menu's commands are told apart by id & 0xFFF0, so each takes
// a range of 16 of its own.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
inline constexpr unsigned IDM_COPYWINNERS = 0x0020;

// Controls of the main dialog.
inline constexpr int IDC_STOP = 3;
inline constexpr int IDC_READOUT = 1000;
inline constexpr int IDC_WINNERS = 1009;
inline constexpr int IDC_COUNT = 1010;
inline constexpr int IDC_COUNT_SPIN = 1011;

namespace ui {
// Registers the templates, strings, icon and bitmap with the platform; once is enough.
void RegisterResources();
}  // namespace ui
