// Every resource id of tesk: icons, menus, dialogs and their controls.
#pragma once

// Icons
#define IDI_TESK 1
