// "Add Files Current Folder Only" and "Add Files Current Folder and Subs".

#include "app/form1.h"

void Form1::addbttn_Click() {}
void Form1::filesubsbttn_Click() {}
void Form1::scansubs() {}
