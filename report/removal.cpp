// "Remove Rows" and "New Report".

#include "app/form1.h"

void Form1::remove_Click() {}
void Form1::Newbttn_Click() {}
