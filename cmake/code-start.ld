/* The start-up code and the call stubs into the shared libraries go before the functions, next
   to the hot functions the ordering file puts first, instead of after them at the far end. */
SECTIONS
{
  .init : { KEEP (*(SORT_NONE(.init))) }
  .plt : { *(.plt) *(.iplt) }
  .fini : { KEEP (*(SORT_NONE(.fini))) }
}
INSERT BEFORE .text;
