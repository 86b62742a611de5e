// Every resource id of tesk: icons, menus, dialogs and their controls,
// grouped in ranges so a new id finds its place.
#pragma once

// Icons
#define IDI_TESK 1

// Main menu "RARUDIV" (1000-1206)
// File
#define IDM_SET_WORKDIR 1000
#define IDM_NEW_MATERIAL 1001
#define IDM_EXIT 1002
#define IDM_RECENT_FIRST 1003  // recent working directories 1003-1006, added at run time
#define IDM_RECENT_LAST 1006
#define IDM_SAVE_CONTENT_LIST 1007
// View
#define IDM_VIEW_IMAGE 1101
#define IDM_VIEW_MATERIAL 1102
// Options ("Auto Material" and "Popup Material" share one id)
#define IDM_AUTO_MATERIAL 1150
#define IDM_TEMPLATE 1151
#define IDM_WARNINGS 1152
// Help (the view window's menu carries the same two)
#define IDM_ABOUT 1200
#define IDM_INTRODUCTION 1201

// Dialogs (1301-1305)
#define IDD_MATERIAL 1301
#define IDD_ABOUT 1302
#define IDD_TEMPLATE 1303
#define IDD_SCALE 1304
#define IDD_VTF_FLAGS 1305

// Controls of the Material and Template dialogs (1301, 1303): come with
// those dialogs.

// Controls of the About box (1302)
#define IDC_ABOUT_OK 6000
#define IDC_ABOUT_PICTURE 6001

// Controls of the scale dialog (1304). A radio button 7000 + e (width) or
// 7100 + e (height) stands for 2^e pixels, e from 2 to 11.
#define IDC_SCALE_ACTUAL 7000
#define IDC_SCALE_WIDTH_FIRST 7002
#define IDC_SCALE_WIDTH_LAST 7011
#define IDC_SCALE_HEIGHT_FIRST 7102
#define IDC_SCALE_HEIGHT_LAST 7111
#define IDC_SCALE_OK 7200
#define IDC_SCALE_CANCEL 7201

// View window menu "VIEWIMAGETESK" (4101-4106); its View items come with
// the view windows.
#define IDM_VIEW_SAVE_BMP 4101
#define IDM_VIEW_SAVE_BMP_MIP 4102
#define IDM_VIEW_SAVE_TGA 4103
#define IDM_VIEW_SAVE 4104
#define IDM_VIEW_CLOSE 4105
#define IDM_VIEW_VTF_OPTIONS 4106

// Check boxes of the VTF flags dialog (1305), one per flag bit (4200-4254):
// come with that dialog.
