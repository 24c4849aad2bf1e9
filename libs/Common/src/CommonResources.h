/*
 * Numbers the icon resource that the taskbar code loads.
 */
#pragma once
#define IDI_PRODUCT 1
