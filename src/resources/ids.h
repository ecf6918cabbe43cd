#pragma once
// Dialog, menu, string, icon and control ids, shared by the templates, the
// message maps and the tests.

namespace ids {

constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;  // "&About Carbook..."
constexpr int IDD_CARMANAGER = 102;
constexpr int IDR_MAINFRAME = 128;  // the program's icon
constexpr int IDR_MENU = 129;
constexpr int IDD_MODELS = 130;
constexpr int IDD_DISTRICTS = 131;
constexpr int IDD_STATIONS = 132;
constexpr int IDD_SEARCH = 133;

constexpr unsigned IDM_ABOUTBOX = 0x0010;  // the system menu's About item

// Menu 129.
constexpr int ID_MODELS = 2000;
constexpr int ID_STATIONS = 2001;
constexpr int ID_DISTRICTS = 2002;
constexpr int ID_HELP = 9;
constexpr int ID_ABOUT = 101;

// Main window, dialog 102.
namespace main {
constexpr int CarList = 1;  // the list view made at initialisation
constexpr int Status = 1001;
constexpr int Add = 1002;
constexpr int Find = 1003;
constexpr int District = 1004;
constexpr int Station = 1006;
constexpr int Number = 1007;
constexpr int Owner = 1008;
constexpr int Delete = 1015;
constexpr int Change = 1016;
constexpr int Model = 1017;
}  // namespace main

// The three reference lists, dialogs 130, 131, 132.
namespace refs {
constexpr int List = 1000;
constexpr int Name = 1001;
constexpr int Add = 1002;
constexpr int Delete = 1003;
constexpr int District = 1004;  // stations list only
constexpr int Change = 1005;
constexpr int Ok = 1026;
}  // namespace refs

// Search, dialog 133.
namespace search {
constexpr int Ok = 1;
constexpr int Number = 1001;
constexpr int Run = 1002;
constexpr int Kind = 1004;
constexpr int Place = 1006;
constexpr int Owner = 1007;
constexpr int Count = 1008;
constexpr int Model = 1017;
constexpr int Results = 1009;  // the list view made at initialisation (id of our choosing)
}  // namespace search

// About box, dialog 100.
namespace about {
constexpr int Ok = 1;
}

}  // namespace ids
