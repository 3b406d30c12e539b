// "Folders Report Current Only", "Folders Report Current && Subs" and the
// folder size measuring.

#include "app/form1.h"

void Form1::dirreportbttn_Click() {}
void Form1::fldSubBttn_Click() {}
void Form1::scan_dir() {}
void Form1::scan() {}
void Form1::size_Click() {}
