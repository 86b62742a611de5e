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
#define IDM_PACK_LIST 1008
// View
#define IDM_VIEW_IMAGE 1101
#define IDM_VIEW_MATERIAL 1102
// Options ("Auto Material" and "Popup Material" share one id)
#define IDM_AUTO_MATERIAL 1150
#define IDM_TEMPLATE 1151
#define IDM_WARNINGS 1152
// Options: the texture choices, kept in tesk.cfg
#define IDM_HIGH_QUALITY 1160
#define IDM_NORMAL_DXT1 1161
#define IDM_NORMAL_DXT5 1162
#define IDM_NORMAL_UNCOMPRESSED 1163
#define IDM_NORMAL_FROM_BRIGHTNESS 1164
// Help (the view window's menu carries the same two)
#define IDM_ABOUT 1200
#define IDM_INTRODUCTION 1201

// Dialogs (1301-1306)
#define IDD_MATERIAL 1301
#define IDD_ABOUT 1302
#define IDD_TEMPLATE 1303
#define IDD_SCALE 1304
#define IDD_VTF_FLAGS 1305
#define IDD_PACK_LIST 1306

// Controls of the Material and Template dialogs (1301, 1303). The texture
// fields are combo boxes in 1301 and edits in 1303; the thumbnail anchors
// are 1 x 1 statics whose top-left corner places each 64 x 64 thumbnail.
#define IDC_MAT_BASE 5000
#define IDC_MAT_BUMP 5001
#define IDC_MAT_SPECULAR 5002
#define IDC_MAT_TINT 5003
#define IDC_MAT_BASE_THUMB 5010
#define IDC_MAT_BUMP_THUMB 5011
#define IDC_MAT_SPECULAR_THUMB 5012
#define IDC_MAT_SURFACE 5100
#define IDC_MAT_SHADER 5101
#define IDC_MAT_SWATCH 5200
#define IDC_MAT_DECAL_SCALE 5210
#define IDC_MAT_CONTRAST 5211
#define IDC_MAT_SATURATION 5212
#define IDC_MAT_BUMP_ALPHA 5300      // "Bump" alpha as specular mask
#define IDC_MAT_BASE_ALPHA 5301      // "Base" alpha as specular mask
#define IDC_MAT_TRANSLUCENT 5302
#define IDC_MAT_NOCULL 5303          // no control has it: the switch stays off
#define IDC_MAT_SELFILLUM 5304
#define IDC_MAT_CONTRAST_ON 5305
#define IDC_MAT_SATURATION_ON 5306
#define IDC_MAT_DECAL 5307
#define IDC_MAT_ADDITIVE 5308
#define IDC_MAT_PASS_BULLETS 5309
#define IDC_MAT_SPECULAR_ALPHA 5310  // mirror of IDC_MAT_BASE_ALPHA
#define IDC_MAT_DECAL_SCROLL 5320
#define IDC_MAT_CONTRAST_SCROLL 5321
#define IDC_MAT_SATURATION_SCROLL 5322
#define IDC_MAT_KEYWORDS 5330
#define IDC_MAT_CANCEL 5998  // "Cancel", and "Ignore" in 1303
#define IDC_MAT_OK 5999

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

// Controls of the pack list dialog (1306)
#define IDC_PACK_MAP 7300
#define IDC_PACK_SUMMARY 7301
#define IDC_PACK_MISSING 7302
#define IDC_PACK_SAVE 7303
#define IDC_PACK_CANCEL 7304

// View window menu "VIEWIMAGETESK" (4100-4115, 4300-4306)
// File
#define IDM_VIEW_SAVE_BMP 4101
#define IDM_VIEW_SAVE_BMP_MIP 4102
#define IDM_VIEW_SAVE_TGA 4103
#define IDM_VIEW_SAVE 4104  // stays grayed
#define IDM_VIEW_CLOSE 4105
// Options
#define IDM_VIEW_FIT 4100
#define IDM_VIEW_VTF_OPTIONS 4106
#define IDM_VIEW_SHOW_IMAGE 4107
#define IDM_VIEW_SHOW_ALPHA 4108
#define IDM_VIEW_TRANSPARENT 4109
// Options: stepping through a texture's frames, cube-map faces and depth
// slices (grayed unless the texture has more than one)
#define IDM_VIEW_NEXT_FRAME 4110
#define IDM_VIEW_PREVIOUS_FRAME 4111
#define IDM_VIEW_NEXT_FACE 4112
#define IDM_VIEW_PREVIOUS_FACE 4113
#define IDM_VIEW_NEXT_SLICE 4114
#define IDM_VIEW_PREVIOUS_SLICE 4115
#define IDM_VIEW_STEP_FIRST IDM_VIEW_NEXT_FRAME
#define IDM_VIEW_STEP_LAST IDM_VIEW_PREVIOUS_SLICE
// Size: 25, 50, 100, 150, 200, 400 and 800 percent
#define IDM_VIEW_ZOOM_25 4300
#define IDM_VIEW_ZOOM_50 4301
#define IDM_VIEW_ZOOM_100 4302
#define IDM_VIEW_ZOOM_150 4303
#define IDM_VIEW_ZOOM_200 4304
#define IDM_VIEW_ZOOM_400 4305
#define IDM_VIEW_ZOOM_800 4306
#define IDM_VIEW_ZOOM_FIRST IDM_VIEW_ZOOM_25
#define IDM_VIEW_ZOOM_LAST IDM_VIEW_ZOOM_800

// Check boxes of the VTF flags dialog (1305): box 4200 + i stands for bit i
// of the header's flags word (4200-4224); its buttons and texts (4250-4255).
#define IDC_VTF_FLAG_POINT_SAMPLE 4200
#define IDC_VTF_FLAG_TRI_LINEAR 4201
#define IDC_VTF_FLAG_CLAMP_S 4202
#define IDC_VTF_FLAG_CLAMP_T 4203
#define IDC_VTF_FLAG_ANISOTROPIC 4204
#define IDC_VTF_FLAG_HINT_DXT5 4205
#define IDC_VTF_FLAG_NO_COMPRESS 4206
#define IDC_VTF_FLAG_NORMAL 4207
#define IDC_VTF_FLAG_NO_MIP 4208
#define IDC_VTF_FLAG_NO_LOD 4209
#define IDC_VTF_FLAG_MIN_MIP 4210
#define IDC_VTF_FLAG_PROCEDURAL 4211
#define IDC_VTF_FLAG_ONE_BIT_ALPHA 4212
#define IDC_VTF_FLAG_EIGHT_BIT_ALPHA 4213
#define IDC_VTF_FLAG_ENV_MAP 4214
#define IDC_VTF_FLAG_RENDER_TARGET 4215
#define IDC_VTF_FLAG_DEPTH_RENDER_TARGET 4216
#define IDC_VTF_FLAG_NO_DEBUG_OVERRIDE 4217
#define IDC_VTF_FLAG_SINGLE_COPY 4218
#define IDC_VTF_FLAG_ONE_OVER_MIP_LEVEL_IN_ALPHA 4219
#define IDC_VTF_FLAG_PREMULT_COLOR_BY_ONE_OVER_MIP_LEVEL 4220
#define IDC_VTF_FLAG_NORMAL_TO_DUDV 4221
#define IDC_VTF_FLAG_ALPHA_TEST_MIP_GENERATION 4222
#define IDC_VTF_FLAG_NO_DEPTH_BUFFER 4223
#define IDC_VTF_FLAG_NICE_FILTERED 4224
#define IDC_VTF_FLAG_FIRST IDC_VTF_FLAG_POINT_SAMPLE
#define IDC_VTF_FLAG_LAST IDC_VTF_FLAG_NICE_FILTERED
#define IDC_VTF_OK 4250
#define IDC_VTF_CANCEL 4251
#define IDC_VTF_NAME 4252
#define IDC_VTF_SIZE 4253
#define IDC_VTF_MIPS 4254
#define IDC_VTF_FORMAT 4255
